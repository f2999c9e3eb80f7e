#pragma once
// Pixel operators that move values around without changing them (table
// indices 2-11). Every source position wraps modulo 256; p is the program's
// parameter byte.

#include "texgen/Channel.h"

namespace texgen {

void rotate90(Channel& channel, int p, OperatorScratch& scratch);     // p mod 4 quarter turns: N(x,y) = O(255-y, x)
void rotate90Back(Channel& channel, int p, OperatorScratch& scratch); // p mod 4 quarter turns the other way
void mirrorX(Channel& channel, int p, OperatorScratch& scratch);      // odd p: N(x,y) = O(255-x, y)
void mirrorY(Channel& channel, int p, OperatorScratch& scratch);      // odd p: N(x,y) = O(x, 255-y)
void scrollY(Channel& channel, int p, OperatorScratch& scratch);      // N(x,y) = O(x, y+p)
void scrollYBack(Channel& channel, int p, OperatorScratch& scratch);  // N(x,y) = O(x, y+256-p)
void scrollX(Channel& channel, int p, OperatorScratch& scratch);      // N(x,y) = O(x+p, y)
void scrollXBack(Channel& channel, int p, OperatorScratch& scratch);  // N(x,y) = O(x+256-p, y)
void pixelate(Channel& channel, int p, OperatorScratch& scratch); // blocks of 2^p take their top-left value; p 0 ... 7
void scatter(Channel& channel, int p,
             OperatorScratch& scratch); // each pixel from a seeded random offset within about +-p

} // namespace texgen
