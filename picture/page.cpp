/*
 * Draws the title, then each panel at a top that moves down by panel_height, so the final top is
 * also the picture's height.
 */
#include "page.h"

namespace picture {

std::string render(const page& p) {
    svg_canvas canvas;
    canvas.text(panel_width / 2, 25, p.title, 17, anchor::middle, "font-weight=\"bold\"");
    double top = title_height;
    for (const panel& each : p.panels) {
        std::visit([&](const auto& drawn) { draw(drawn, canvas, top); }, each);
        top += panel_height;
    }
    return svg_document(panel_width, top, p.title, canvas);
}

}  // namespace picture
