#pragma once
// Pixel operators that map each value on its own, in place (table indices
// 12-15, 17, 18, 26). p is the program's parameter byte.

#include "texgen/Channel.h"

namespace texgen {

void brighten(Channel& channel, int p, OperatorScratch& scratch);     // v = min(v + p, 255)
void darken(Channel& channel, int p, OperatorScratch& scratch);       // v = max(v - p, 0)
void contrastUp(Channel& channel, int p, OperatorScratch& scratch);   // distance from 128 times (p + 64) / 64
void contrastDown(Channel& channel, int p, OperatorScratch& scratch); // distance from 128 times 64 / (p + 64)
void invert(Channel& channel, int p, OperatorScratch& scratch);       // odd p: v = 255 - v
void posterize(Channel& channel, int p, OperatorScratch& scratch);    // clears the p low bits; p 0 ... 7
void clearChannel(Channel& channel, int p, OperatorScratch& scratch); // all 0; p ignored

} // namespace texgen
