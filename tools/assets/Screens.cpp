// Screen art: loading pictures and progress bar, title, selection screen, play screen menu and
// popup boxes, bin captions, message balloon, fade, lock icon and the info book's page points.
#include <cmath>

#include "Draw.h"
#include "Generator.h"
#include "Text.h"

namespace assetgen {

namespace {

// Paints the loading, title and selection screens and the small overlay pictures with cairo.
// addScreenJobs queues named jobs; when one runs, its painter makes a new Surface for each picture
// (a plain Image for the fade), draws from back to front and hands the result to ctx.out.png under
// the picture's path. The painters share no state, so no job needs another to have run before it.
// sky, hills, cloud and crayonRow are the common scenery and paint at once on the context they are
// given. cardBody and cardRim are separate steps so that a caller can add to the path between
// them.
constexpr int kScreenW = 1920, kScreenH = 1080;

void sky(cairo_t* cr, int w, int h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Fills from a sine ridge down to the bottom edge. The ridge swings 40 px either side of base, and
// since y grows downwards a larger base gives a lower hill; one full wave is about 1634 px (2 pi *
// 260), and phase slides it sideways. The 20 px step lands exactly on the right edge for a width
// of 1920 (96 steps); a width that is not a multiple of 20 would end in a slanted side.
void hills(cairo_t* cr, int w, int h, double base, Rgb c, double phase) {
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 20) cairo_line_to(cr, x, base + 40 * std::sin(x / 260.0 + phase));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

void cloud(cairo_t* cr, double x, double y, double s) {
    const double bumps[4][3] = {{0, 0, 40}, {45, -22, 48}, {95, 0, 38}, {48, 12, 40}};
    for (auto& b : bumps) {
        // Without a new sub-path cairo would join each arc to the end of the last one with a
        // straight line. The four circles are filled as one path, so where they overlap the 0.92
        // white is laid down once and no darker or lighter seams show.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0] * s, y + b[1] * s, b[2] * s, 0, 2 * M_PI);
    }
    setColor(cr, {1, 1, 1}, 0.92);
    cairo_fill(cr);
}

// x is the centre line of the first crayon and y the top of its body, with the tip reaching 44 *
// scale above that. Crayons stand 70 * scale apart, so at x = 790 and scale 1 the row covers 768
// to 1162.
void crayonRow(cairo_t* cr, double x, double y, double scale) {
    const Rgb cs[6] = {ui::coral, ui::sun, ui::mint, ui::sky, ui::lilac, ui::rose};
    for (int i = 0; i < 6; ++i) {
        // Save and restore keep the move and the scaling to one crayon; otherwise they would pile
        // up from one turn of the loop to the next.
        cairo_save(cr);
        cairo_translate(cr, x + i * 70 * scale, y);
        cairo_scale(cr, scale, scale);
        roundedRect(cr, -22, 0, 44, 150, 8);
        setColor(cr, cs[i]);
        cairo_fill(cr);
        cairo_move_to(cr, -22, 0);
        cairo_line_to(cr, 0, -44);
        cairo_line_to(cr, 22, 0);
        setColor(cr, cs[i].darker(0.1));
        cairo_fill(cr);
        cairo_rectangle(cr, -22, 40, 44, 30);
        setColor(cr, {1, 1, 1}, 0.6);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void loading(const Context& ctx, int n) {
    Surface s(kScreenW, kScreenH);
    cairo_t* cr = s.cr();
    const Rgb tops[5] = {Rgb::hex(0x8FD3FF), Rgb::hex(0xFFC4A8), Rgb::hex(0xB9A8FF), Rgb::hex(0xA8F0D8),
                         Rgb::hex(0xFFE08A)};
    sky(cr, kScreenW, kScreenH, tops[n - 1], ui::cream);
    cloud(cr, 200 + 90 * n, 180, 1.2);
    cloud(cr, 1300 - 60 * n, 260, 1.0);
    hills(cr, kScreenW, kScreenH, 820, ui::mint.lighter(0.3), n);
    hills(cr, kScreenW, kScreenH, 900, ui::mint, n * 2.0);
    crayonRow(cr, 790, 440 + 10 * n, 1.0);
    if (n % 2) {
        star(cr, 300, 500, 50, 22, 5, 0.2);
        star(cr, 1600, 420, 40, 18, 5, -0.1);
        setColor(cr, ui::sun);
        cairo_fill(cr);
    } else {
        heart(cr, 320, 520, 90);
        heart(cr, 1600, 440, 70);
        setColor(cr, ui::rose);
        cairo_fill(cr);
    }
    ctx.out.png("Loading/0" + std::to_string(n), s.surface());
}

void progressBars(const Context& ctx) {
    {
        Surface s(900, 70);
        // The radius is half the height, which makes the ends full half circles. The 4 px inset
        // leaves room for the outer half of the 6 px stroke, which would otherwise be cut off at
        // the picture's edge.
        roundedRect(s.cr(), 4, 4, 892, 62, 31);
        setColor(s.cr(), {1, 1, 1}, 0.9);
        cairo_fill_preserve(s.cr());
        cairo_set_line_width(s.cr(), 6);
        setColor(s.cr(), ui::ink, 0.5);
        cairo_stroke(s.cr());
        ctx.out.png("ui/progress_bg", s.surface());
    }
    {
        Surface s(880, 50);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 880, 0);
        const Rgb cs[5] = {ui::coral, ui::sun, ui::mint, ui::sky, ui::lilac};
        // Dividing by 4.0 spreads the stops over 0, 0.25, 0.5, 0.75 and 1; an integer division
        // would put the first four at 0.
        for (int i = 0; i < 5; ++i) cairo_pattern_add_color_stop_rgb(p, i / 4.0, cs[i].r, cs[i].g, cs[i].b);
        roundedRect(s.cr(), 0, 0, 880, 50, 25);
        cairo_set_source(s.cr(), p);
        cairo_fill(s.cr());
        // cairo_set_source took its own reference, so this gives up just the one from the
        // creation.
        cairo_pattern_destroy(p);
        ctx.out.png("ui/progress_fill", s.surface());
    }
}

void title(const Context& ctx) {
    Font round(ctx.fontRound);
    {
        Surface s(kScreenW, kScreenH);
        cairo_t* cr = s.cr();
        sky(cr, kScreenW, kScreenH, Rgb::hex(0x9ED8FF), ui::cream);
        cloud(cr, 180, 160, 1.3);
        cloud(cr, 1500, 220, 1.1);
        cloud(cr, 900, 120, 0.8);
        hills(cr, kScreenW, kScreenH, 800, ui::mint.lighter(0.35), 0.5);
        hills(cr, kScreenW, kScreenH, 890, ui::mint, 2.0);
        crayonRow(cr, 120, 780, 0.8);
        crayonRow(cr, 1450, 780, 0.8);
        ctx.out.png("title/bg", s.surface());
    }
    {
        Surface s(1200, 300);
        cairo_t* cr = s.cr();
        const std::string word = "Colorbook";
        // One colour per letter of the word; a longer word needs more entries here, as the loop
        // below indexes by letter.
        const Rgb cs[9] = {ui::coral, ui::sun, ui::mint, ui::sky, ui::lilac, ui::rose, ui::coral, ui::sun, ui::mint};
        round.use(cr, 190);
        // Centres the whole word on x = 600, half the picture's width; x then holds the left edge
        // of the next letter.
        double x = 600 - round.width(cr, 190, word) / 2;
        for (size_t i = 0; i < word.size(); ++i) {
            // Takes a single byte, so the word has to stay plain ASCII; a multi-byte letter would
            // be split.
            const std::string ch(1, word[i]);
            cairo_save(cr);
            const double wch = round.width(cr, 190, ch);
            // The letter is centred on its own width, and the 10 px offset makes the letters bob:
            // even indexes sit at y 140, odd ones at 160.
            drawOutlinedText(cr, round, 190, ch, x + wch / 2, 150 + ((i % 2) ? 10 : -10), 14, cs[i].r, cs[i].g, cs[i].b,
                             1, 1, 1);
            cairo_restore(cr);
            x += wch;
        }
        ctx.out.png("title/logo", s.surface());
    }
    // The first element spells out std::pair to fix the list's type; the later ones can then be
    // bare braces.
    for (auto [lang, text] : {std::pair{"en", "Start"}, {"kr", "시작하기"}}) {
        Surface s(460, 170);
        pillButton(s.cr(), 460, 170, ui::coral);
        drawOutlinedText(s.cr(), round, 72, text, 230, 78, 0.1, 1, 1, 1, 1, 1, 1);
        ctx.out.png(std::string("title/btn_start_") + lang, s.surface());
    }
}

// The selection screen's 520 x 350 card: its shadow and paper body, and its rim (stroked together
// with whatever path is already begun).
void cardBody(cairo_t* cr) {
    // The shadow goes down first so that the paper covers its inner part. The 8 px margin around
    // the card holds the shadow and the outer half of the rim.
    softShadow(cr, 8, 8, 504, 334, 26, 8, 0.3, 4);
    roundedRect(cr, 8, 8, 504, 334, 26);
    setColor(cr, ui::paper);
    cairo_fill(cr);
}

void cardRim(cairo_t* cr) {
    roundedRect(cr, 8, 8, 504, 334, 26);
    setColor(cr, ui::sun);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

void selection(const Context& ctx) {
    {
        Surface s(kScreenW, kScreenH);
        cairo_t* cr = s.cr();
        sky(cr, kScreenW, kScreenH, ui::cream, Rgb::hex(0xFFE9C7));
        for (int i = 0; i < 40; ++i) {
            cairo_arc(cr, (i * 397) % kScreenW, (i * 211) % kScreenH, 10 + (i % 4) * 6, 0, 2 * M_PI);
            setColor(cr, (i % 2) ? ui::sun : ui::rose, 0.25);
            cairo_fill(cr);
        }
        ctx.out.png("select/bg", s.surface());
    }
    // Slot frame: a 520 x 350 card; the thumbnail and line art sit in its 484 x 313 window
    // (the paper's shape), centred.
    {
        Surface s(520, 350);
        cairo_t* cr = s.cr();
        cardBody(cr);
        roundedRect(cr, 18, 18.5, 484, 313, 14);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cardRim(cr);
        // cut the window
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundedRect(cr, 18, 18.5, 484, 313, 14);
        cairo_fill(cr);
        ctx.out.png("select/slot_frame", s.surface());
    }
    // The "add a picture" card after a person's own pictures: the slot card's shape, filled, with
    // a dashed window, a big plus and the label below it, one picture per language.
    {
        Font bold(ctx.fontBold);
        for (auto [lang, label] : {std::pair{"en", "Add a picture"}, {"kr", "그림 추가하기"}}) {
            Surface s(520, 350);
            cairo_t* cr = s.cr();
            cardBody(cr);
            cardRim(cr);
            roundedRect(cr, 30, 30, 460, 290, 14);
            const double dash[] = {18, 12};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_set_line_width(cr, 5);
            setColor(cr, ui::sun.mix(ui::ink, 0.15));
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            circleShadow(cr, 260, 140, 74, 8, 0.3, 4);
            cairo_arc(cr, 260, 140, 74, 0, 2 * M_PI);
            setColor(cr, ui::mint);
            cairo_fill(cr);
            cairo_set_line_width(cr, 20);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            setColor(cr, {1, 1, 1});
            cairo_move_to(cr, 260, 100);
            cairo_line_to(cr, 260, 180);
            cairo_move_to(cr, 220, 140);
            cairo_line_to(cr, 300, 140);
            cairo_stroke(cr);
            setColor(cr, ui::ink);
            double size = 46;
            const double most = 420;
            const double w = bold.width(cr, size, label);
            if (w > most) size *= most / w;
            drawText(cr, bold, size, label, 260, 282, Align::Center);
            ctx.out.png(std::string("select/add_") + lang, s.surface());
        }
    }
    // Detail frame: 1340 x 880 with a 1290 x 833 window for the sketch.
    {
        Surface s(1340, 880);
        cairo_t* cr = s.cr();
        softShadow(cr, 10, 10, 1320, 860, 40, 12, 0.35, 6);
        roundedRect(cr, 10, 10, 1320, 860, 40);
        setColor(cr, ui::paper);
        cairo_fill(cr);
        roundedRect(cr, 10, 10, 1320, 860, 40);
        setColor(cr, ui::coral);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundedRect(cr, 25, 23.5, 1290, 833, 24);
        cairo_fill(cr);
        ctx.out.png("select/detail_frame", s.surface());
    }
    {
        Surface s(240, 90);
        roundedRect(s.cr(), 5, 5, 230, 80, 40);
        setColor(s.cr(), {1, 1, 1}, 0.92);
        cairo_fill_preserve(s.cr());
        cairo_set_line_width(s.cr(), 5);
        setColor(s.cr(), ui::sun);
        cairo_stroke(s.cr());
        ctx.out.png("select/page_badge", s.surface());
    }
    {  // lock icon, 150 x 150
        Surface s(150, 150);
        cairo_t* cr = s.cr();
        circleShadow(cr, 75, 75, 64, 8, 0.3, 4);
        cairo_arc(cr, 75, 75, 64, 0, 2 * M_PI);
        setColor(cr, {1, 1, 1}, 0.95);
        cairo_fill(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 75, 62, 22, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, 11);
        setColor(cr, ui::ink);
        cairo_stroke(cr);
        roundedRect(cr, 43, 62, 64, 50, 10);
        setColor(cr, ui::sun);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 5);
        setColor(cr, ui::ink);
        cairo_stroke(cr);
        cairo_arc(cr, 75, 84, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        ctx.out.png("select/lock", s.surface());
    }
    for (auto [name, c] : {std::pair{"img_page_a", Rgb::hex(0xE3D6C6)}, {"img_page_b", ui::coral}}) {
        Surface s(48, 48);
        cairo_arc(s.cr(), 24, 24, 18, 0, 2 * M_PI);
        setColor(s.cr(), c);
        cairo_fill(s.cr());
        ctx.out.png(name, s.surface());
    }
}

void overlays(const Context& ctx) {
    {
        Surface s(1000, 150);
        roundedRect(s.cr(), 10, 10, 980, 130, 65);
        setColor(s.cr(), ui::ink, 0.88);
        cairo_fill(s.cr());
        ctx.out.png("ui/balloon", s.surface());
    }
    {
        // The same balloon for two lines: 60 units taller, 80 wider, the same corners.
        Surface s(1080, 210);
        // With the radius kept at 65, the sides of this 190 px high shape have 60 px of straight
        // edge, while the one-line balloon's ends are full half circles.
        roundedRect(s.cr(), 10, 10, 1060, 190, 65);
        setColor(s.cr(), ui::ink, 0.88);
        cairo_fill(s.cr());
        ctx.out.png("ui/balloon_2", s.surface());
    }
    {
        Image black(4, 4);
        // Sets just the alpha bytes; the black relies on the image's colour bytes being zero from
        // the start.
        for (size_t i = 0; i < black.rgba.size(); i += 4) black.rgba[i + 3] = 255;
        ctx.out.png("ui/fade", black);
    }
}

}  // namespace

// The jobs hold ctx by reference, so it must outlive them; n is copied because the loop variable
// changes and ends before a queued job runs.
void addScreenJobs(const Context& ctx, Jobs& jobs) {
    for (int n = 1; n <= 5; ++n) jobs.push_back({"loading" + std::to_string(n), [&ctx, n] { loading(ctx, n); }});
    jobs.push_back({"progress", [&ctx] { progressBars(ctx); }});
    jobs.push_back({"title", [&ctx] { title(ctx); }});
    jobs.push_back({"select", [&ctx] { selection(ctx); }});
    jobs.push_back({"overlays", [&ctx] { overlays(ctx); }});
}

}  // namespace assetgen
