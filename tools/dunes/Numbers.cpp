#include "tools/dunes/Numbers.h"

#include <cstdlib>

namespace dunes {

bool parseDecimal(const char* text, double low, double high, double& value)
{
    int digits = 0;
    int points = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    // Checked above to be plain decimal, which strtod reads the same in any
    // locale the tools run in (they never set one).
    value = std::strtod(text, nullptr);
    return value >= low && value <= high;
}

bool parseWholeNumber(const char* text, long low, long high, long& value)
{
    if (*text == '\0')
        return false;
    long number = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const int digit = *c - '0';
        if (number > (high - digit) / 10) // past high already; stop before it could overflow
            return false;
        number = number * 10 + digit;
    }
    if (number < low || number > high)
        return false;
    value = number;
    return true;
}

} // namespace dunes
