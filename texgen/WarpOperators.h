#pragma once
// Pixel operators that displace pixels by real offsets and resample them with
// softSample (table indices 21 and 25). p is the program's parameter byte.

#include "texgen/Channel.h"

namespace texgen {

void sineWarp(Channel& channel, int p, OperatorScratch& scratch); // p pixels along an angle from nested sines
void twirl(Channel& channel, int p, OperatorScratch& scratch);    // turns the disc of radius 128, most at the centre

} // namespace texgen
