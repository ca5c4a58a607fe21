// Image files of formats the sheet's logo is read from, written through
// the system's GDI+ encoders, for the tests and the benchmarks.
#pragma once

#include <string>

enum class TImageFormat { Png, Jpeg, Bmp };

// Writes a picture of that size: a dark red disc on a blue square, its
// corners transparent where the format keeps transparency (PNG). The path is
// UTF-8.
void WriteImageFile(const std::string& path, int width, int height, TImageFormat format);
