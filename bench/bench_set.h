// The picture set shared by the viewer benchmark's generator (bench_images)
// and its measuring tool (viewer_bench): where each picture lives in the set's
// folder and which colour its centre shows, so that the measuring tool can
// tell from one screen pixel that a picture has arrived.
#ifndef PIXAVEL_BENCH_BENCH_SET_H
#define PIXAVEL_BENCH_BENCH_SET_H

#include <stdio.h>

#include <string>

namespace benchset {

struct Rgb {
    int r, g, b;
};

// Each picture is photo-like (gradients with noise) with a solid patch over
// its middle 40 % in both directions. The two patch colours appear nowhere
// else in the pictures nor in any viewer's background.
const Rgb MarkerA = {235, 25, 205};
const Rgb MarkerB = {25, 205, 235};

// Bumped whenever the pictures change, so a cached set is made again.
const char* const SetVersion = "pixavel-viewer-bench-set 1";
const char* const StampName = "complete";

const int BigWidth = 6000, BigHeight = 4000;        // 24 megapixels
const int HugeWidth = 20000, HugeHeight = 15000;    // 300 megapixels
const int SmallWidth = 320, SmallHeight = 240;
const int StepCount = 20;     // 24-megapixel JPEGs in the stepping folder
const int ManyCount = 4999;   // small files in the big folder

const char* const Jpeg24 = "jpeg24/photo.jpg";
const char* const Png24 = "png24/photo.png";
const char* const Png300 = "png300/photo.png";
const char* const StepFolder = "steps";
const char* const ManyFolder = "many";
const char* const OneFolder = "one";

// step_01.jpg .. step_20.jpg; odd numbers show MarkerA, even ones MarkerB.
inline std::string StepName(int number)
{
    char name[32];
    snprintf(name, sizeof name, "step_%02d.jpg", number);
    return name;
}
inline Rgb StepMarker(int number) { return number % 2 == 1 ? MarkerA : MarkerB; }

// small_0001.png .. small_4999.png, all showing MarkerA; the folder "one"
// holds small_0001.png alone.
inline std::string SmallName(int number)
{
    char name[32];
    snprintf(name, sizeof name, "small_%04d.png", number);
    return name;
}

}  // namespace benchset

#endif
