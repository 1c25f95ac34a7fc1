// The benchmark groups of this program, registered from main.
#pragma once

void RegisterPrimitiveBenchmarks();
// Present only when OpenCV was found.
void RegisterOpenCvBenchmarks();
