#pragma once
// Pixel operators that look at a pixel's neighbours (table indices 0, 1, 16,
// 19, 20, 22-24). Each round reads the whole channel as it was before the
// round; neighbours wrap modulo 256. p is the program's parameter byte.

#include "texgen/Channel.h"

namespace texgen {

void edgeDarken(Channel& channel, int p,
                OperatorScratch& scratch);                         // p rounds: v *= (255 - gradient/2) / 255, truncated
void softBlur(Channel& channel, int p, OperatorScratch& scratch);  // p rounds of (4 v + 4 neighbours) / 8
void sharpen(Channel& channel, int p, OperatorScratch& scratch);   // p rounds of 2 v - 4 quartered neighbours, clamped
void blurX(Channel& channel, int p, OperatorScratch& scratch);     // mean of p pixels along the row; p >= 1
void blurY(Channel& channel, int p, OperatorScratch& scratch);     // mean of p pixels along the column; p >= 1
void emboss(Channel& channel, int p, OperatorScratch& scratch);    // p rounds: overlay of the left-right relief
void edgeShade(Channel& channel, int p, OperatorScratch& scratch); // p rounds: flat areas x 255/192, edges darker
void edgeDetect(Channel& channel, int p, OperatorScratch& scratch); // p rounds of |dx| + |dy|, at most 255

} // namespace texgen
