#pragma once

// Prints the time per call of each C library function next to ours, measured in the same run.
int runSpeedComparison();
