#pragma once

namespace dunes {

// Numbers on the command line are decimal and nothing else: "0xAC44", "1e3",
// "inf", "+5" or " 5" are refused, not read in some other base or notation.

// Digits with at most one decimal point and at least one digit ("30",
// "0.25", "14.") inside [low, high].
bool parseDecimal(const char* text, double low, double high, double& value);

// Digits only, inside [low, high].
bool parseWholeNumber(const char* text, long low, long high, long& value);

} // namespace dunes
