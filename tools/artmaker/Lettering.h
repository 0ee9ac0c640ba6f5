#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/artmaker/Canvas.h"

namespace art {

// A line of words in the bold sans face, filled, ringed by an outline and lifted by a soft
// shadow, as titles and signs are lettered.
struct LetteredLine {
    int width = 0;
    int height = 0;
    std::vector<float> pixels; // premultiplied r, g, b, a per pixel, rows from the top
};

class Lettering {
public:
    // Null, with the reason in error, when the face is not installed.
    static std::unique_ptr<Lettering> Open(std::string& error);
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    // The words as large as fits `width` x `height` with the outline, which is `outline` pixels wide.
    LetteredLine Letter(const std::string& words, int width, int height, Rgba fill, Rgba outlineColour, int outline);

private:
    struct Impl;
    explicit Lettering(std::unique_ptr<Impl> impl);
    // Grey coverage of the words at this pixel size, with `margin` empty pixels around them.
    std::vector<float> Coverage(const std::string& words, int pixelSize, int margin, int& width, int& height);
    std::unique_ptr<Impl> impl_;
};

} // namespace art
