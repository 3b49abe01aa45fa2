#include "datagen/figureart.h"

#include "datagen/colour.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace datagen {

namespace {

constexpr float pi = 3.14159265f;

constexpr rgb skin = make_rgb(226, 182, 140);
constexpr rgb hair = make_rgb(92, 62, 36);
constexpr rgb dark_steel = make_rgb(120, 126, 138);
constexpr rgb boots = make_rgb(62, 46, 32);
constexpr rgb shadow = make_rgb(38, 46, 30);
constexpr rgb glow = make_rgb(255, 244, 176);
constexpr rgb string_colour = make_rgb(236, 230, 214);

// One figure in one pose: where its parts go and in which order they are painted. Parts
// nearer the viewer (further down the screen) are painted last.
class figure {
public:
    figure(canvas& picture, const pose& how)
        : m_picture(picture), m_pose(how), m_angle(static_cast<float>(how.facing) * pi / 4.0f),
          m_forward{std::sin(m_angle), -std::cos(m_angle)}, m_side{std::cos(m_angle), std::sin(m_angle)} {
        if (how.act == action::walk) {
            m_stride = std::sin(how.phase * 2.0f * pi) * 3.2f;
            m_lift = std::fabs(std::sin(how.phase * 2.0f * pi)) * 0.8f;
        } else if (how.act == action::stand) {
            // Only the head breathes: a body that rose would show more or less of the legs
            // below it, which reads as a step at the standing animation's pace.
            m_breath = how.phase > 0.4f ? 1.0f : 0.0f;
        }
    }

    canvas& picture() { return m_picture; }
    const pose& how() const { return m_pose; }
    float strike() const { return m_pose.act == action::strike ? m_pose.phase : 0.0f; }
    bool facing_viewer() const { return m_forward.y > -0.2f; }

    // A point moved from base by forward and side (flattened, seen at a slant) and up.
    point at(point base, float forward, float side, float up) const {
        return {base.x + m_forward.x * forward + m_side.x * side,
                base.y + (m_forward.y * forward + m_side.y * side) * 0.5f - up};
    }
    float depth(float forward, float side) const { return m_forward.y * forward + m_side.y * side; }

    point foot() const { return {16.0f, 24.0f}; }
    point chest() const { return {16.0f, 15.0f - m_lift}; }
    point head() const { return {16.0f, 7.5f - m_lift - m_breath}; }
    point hand(float side) const { return at(chest(), 2.0f, side * 5.5f, -1.0f); }

    rgb tone(rgb colour) const { return shade(colour, m_pose.dim); }
    rgb team_tone(int value) const { return team(clamp_channel(static_cast<float>(value) * m_pose.dim)); }

    void add(float order, std::function<void()> paint) { m_parts.push_back({order, std::move(paint)}); }
    void paint() {
        std::stable_sort(m_parts.begin(), m_parts.end(),
                         [](const part& a, const part& b) { return a.order < b.order; });
        for (const part& p : m_parts)
            p.paint();
    }

    void legs(rgb trousers) {
        for (float side : {-1.0f, 1.0f}) {
            const float swing = side * m_stride;
            add(depth(swing, side * 2.0f) - 0.6f, [this, side, swing, trousers] {
                const point hip = at(chest(), 0.0f, side * 2.0f, -3.5f);
                const point toe = at(foot(), swing, side * 2.2f, 0.0f);
                m_picture.line(hip, toe, 2.4f, tone(trousers));
                m_picture.fill_ellipse(toe.x, toe.y, 1.6f, 1.1f, tone(boots));
            });
        }
    }

    void torso(rgb cloth, float width, float height) {
        paint_torso(tone(shade(cloth, 0.78f)), tone(cloth), width, height);
    }
    // Clothes in the team colour, value the lit shade as for team_tone: every kind of unit
    // wears its side's colour where it shows most.
    void team_torso(int value, float width, float height) {
        paint_torso(team_tone(value * 78 / 100), team_tone(value), width, height);
    }

    void face(float order, rgb skinColour) {
        add(order, [this, skinColour] {
            const point h = head();
            m_picture.fill_ellipse(h.x, h.y, 3.8f, 3.8f, tone(skinColour));
            if (facing_viewer()) {
                for (float side : {-1.0f, 1.0f}) {
                    const point eye = at(h, 2.2f, side * 1.4f, 0.0f);
                    m_picture.fill_rect(std::floor(eye.x), std::floor(eye.y), 1.0f, 1.0f, tone(make_rgb(40, 30, 24)));
                }
            } else {
                m_picture.fill_ellipse(h.x, h.y - 0.5f, 3.6f, 3.2f, tone(hair));
            }
        });
    }

    void arm(float side, rgb sleeve, point to) { paint_arm(side, tone(sleeve), to); }
    void team_arm(float side, int value, point to) { paint_arm(side, team_tone(value), to); }

private:
    void paint_torso(rgb dark, rgb lit, float width, float height) {
        add(0.0f, [this, dark, lit, width, height] {
            const point c = chest();
            m_picture.fill_ellipse(c.x, c.y, width, height, dark);
            m_picture.fill_ellipse(c.x - 0.6f, c.y - 0.8f, width - 1.0f, height - 1.2f, lit);
        });
    }

    void paint_arm(float side, rgb sleeve, point to) {
        add(depth(2.0f, side * 5.5f) - 0.1f, [this, side, sleeve, to] {
            m_picture.line(at(chest(), 0.0f, side * 4.0f, 3.0f), to, 2.2f, sleeve);
            m_picture.fill_ellipse(to.x, to.y, 1.3f, 1.3f, tone(skin));
        });
    }

    struct part {
        float order;
        std::function<void()> paint;
    };

    canvas& m_picture;
    pose m_pose;
    float m_angle;
    point m_forward;
    point m_side;
    float m_stride = 0.0f;
    float m_lift = 0.0f;
    float m_breath = 0.0f;
    std::vector<part> m_parts;
};

// A blade held in the right hand: raised while winding up, forward and down at the blow.
point blade_tip(const figure& f, point grip, float length) {
    const float s = f.strike();
    return f.at(grip, 2.0f + length * 0.7f * s, 0.0f, length * (0.9f - 1.2f * s));
}

void paint_soldier(figure& f) {
    static constexpr rgb mail = make_rgb(150, 156, 168);
    f.legs(make_rgb(88, 70, 58));
    f.torso(mail, 5.6f, 6.2f);
    // The tabard over the mail in the team colour.
    f.add(0.05f, [&f] {
        const point c = f.chest();
        f.picture().fill_rect(c.x - 3.5f, c.y - 3.5f, 7.0f, 8.5f, f.team_tone(190));
    });
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_ellipse(h.x, h.y - 1.3f, 4.4f, 3.2f, f.tone(make_rgb(134, 140, 152)));
        f.picture().fill_rect(h.x - 4.4f, h.y - 0.6f, 8.8f, 1.2f, f.tone(dark_steel));
    });
    const point grip = f.hand(1.0f);
    f.arm(1.0f, mail, grip);
    f.add(f.depth(2.5f, 5.5f), [&f, grip] {
        const point tip = blade_tip(f, grip, 10.0f);
        f.picture().line(grip, tip, 2.0f, f.tone(steel));
        f.picture().line(f.at(grip, 0.0f, -1.5f, 0.0f), f.at(grip, 0.0f, 1.5f, 0.0f), 1.2f, f.tone(make_rgb(170, 140, 60)));
    });
    // The shield carries the team colour.
    f.add(f.depth(2.5f, -5.5f) + 0.2f, [&f] {
        const point at = f.at(f.chest(), 2.5f, -5.0f, 0.0f);
        f.picture().fill_ellipse(at.x, at.y, 3.8f, 4.6f, f.team_tone(120));
        f.picture().fill_ellipse(at.x, at.y, 2.9f, 3.7f, f.team_tone(215));
        f.picture().fill_ellipse(at.x, at.y, 1.0f, 1.0f, f.tone(make_rgb(200, 170, 70)));
    });
}

// The bow's curve across the facing, its string pulled back while shooting.
void paint_bow(figure& f, float span, rgb limb) {
    f.add(f.depth(4.0f, -1.0f) + 0.3f, [&f, span, limb] {
        const point grip = f.at(f.chest(), 4.0f, -1.5f, 0.0f);
        std::vector<point> curve;
        for (int i = -4; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            curve.push_back(f.at(grip, 1.8f * (1.0f - t * t), t * span * 0.55f, t * span * 0.55f));
        }
        for (std::size_t i = 1; i < curve.size(); ++i)
            f.picture().line(curve[i - 1], curve[i], 1.4f, f.tone(limb));
        const point pulled = f.at(grip, -1.0f - 3.5f * f.strike(), 0.0f, 0.0f);
        f.picture().line(curve.front(), pulled, 0.8f, f.tone(string_colour));
        f.picture().line(pulled, curve.back(), 0.8f, f.tone(string_colour));
        if (f.how().act == action::strike)
            f.picture().line(pulled, f.at(grip, 4.0f, 0.0f, 0.0f), 0.9f, f.tone(make_rgb(230, 210, 160)));
    });
}

void paint_archer(figure& f) {
    static constexpr rgb hood = make_rgb(70, 128, 54);
    f.legs(make_rgb(96, 82, 50));
    // A jerkin in the team colour under the green hood, a darker sash across it.
    f.team_torso(200, 5.0f, 6.0f);
    f.add(0.05f, [&f] {
        const point c = f.chest();
        f.picture().fill_polygon({{c.x - 4.5f, c.y - 4.0f}, {c.x - 2.5f, c.y - 5.0f}, {c.x + 4.5f, c.y + 3.0f},
                                  {c.x + 2.5f, c.y + 4.0f}},
                                 f.tone(shade(hood, 0.7f)));
    });
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_polygon({{h.x - 4.6f, h.y + 1.5f}, {h.x, h.y - 6.5f}, {h.x + 4.6f, h.y + 1.5f}},
                                 f.tone(shade(hood, 0.85f)));
        if (f.facing_viewer()) {
            const point face = f.at(h, 1.2f, 0.0f, -0.8f);
            f.picture().fill_ellipse(face.x, face.y, 2.4f, 2.2f, f.tone(skin));
        }
    });
    f.arm(-1.0f, hood, f.at(f.chest(), 4.0f, -1.5f, 0.0f));
    f.arm(1.0f, hood, f.at(f.chest(), -1.0f - 3.5f * f.strike(), 1.0f, 0.0f));
    paint_bow(f, 11.0f, make_rgb(142, 96, 44));
}

void paint_healer(figure& f) {
    static constexpr rgb robe = make_rgb(236, 232, 216);
    // A long robe hides the legs.
    f.add(-0.2f, [&f] {
        const point c = f.chest();
        const point ft = f.foot();
        f.picture().fill_polygon({{c.x - 4.0f, c.y - 4.0f}, {c.x + 4.0f, c.y - 4.0f}, {ft.x + 6.0f, ft.y + 0.5f},
                                  {ft.x - 6.0f, ft.y + 0.5f}},
                                 f.tone(make_rgb(200, 196, 180)));
    });
    f.torso(robe, 5.0f, 6.5f);
    // The stole in the team colour.
    f.add(0.05f, [&f] {
        const point c = f.chest();
        f.picture().fill_rect(c.x - 3.6f, c.y - 4.0f, 2.6f, 13.0f, f.team_tone(210));
        f.picture().fill_rect(c.x + 1.0f, c.y - 4.0f, 2.6f, 13.0f, f.team_tone(210));
    });
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_ellipse(h.x, h.y - 2.0f, 3.6f, 2.0f, f.tone(make_rgb(236, 220, 150)));
    });
    const point grip = f.hand(1.0f);
    f.arm(1.0f, robe, grip);
    f.add(f.depth(2.0f, 5.5f) + 0.05f, [&f, grip] {
        const float raise = 3.0f * f.strike();
        const point top = {grip.x, grip.y - 11.0f - raise};
        f.picture().line({grip.x, grip.y + 6.0f - raise}, top, 1.4f, f.tone(make_rgb(196, 160, 72)));
        f.picture().fill_ellipse(top.x, top.y, 2.0f, 2.0f, f.tone(glow));
        if (f.how().act == action::strike) {
            const float reach = 2.5f + 4.0f * f.strike();
            for (int i = 0; i < 4; ++i) {
                const float a = static_cast<float>(i) * pi / 2.0f + f.strike();
                f.picture().fill_ellipse(top.x + std::cos(a) * reach, top.y + std::sin(a) * reach, 0.9f, 0.9f,
                                         f.tone(glow));
            }
        }
    });
}

void paint_peasant(figure& f) {
    static constexpr int tunic = 205;  // the team colour's shade
    f.legs(make_rgb(104, 84, 56));
    f.team_torso(tunic, 5.0f, 5.6f);
    // A neckerchief of undyed cloth.
    f.add(0.12f, [&f] {
        const point c = f.chest();
        f.picture().fill_polygon({{c.x - 3.5f, c.y - 5.0f}, {c.x + 3.5f, c.y - 5.0f}, {c.x, c.y - 1.0f}},
                                 f.tone(make_rgb(214, 196, 150)));
    });
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_ellipse(h.x, h.y - 1.6f, 6.2f, 2.0f, f.tone(make_rgb(214, 186, 98)));
        f.picture().fill_ellipse(h.x, h.y - 3.0f, 3.2f, 2.0f, f.tone(make_rgb(196, 166, 80)));
    });
    const point grip = f.hand(1.0f);
    f.team_arm(1.0f, tunic, grip);
    f.add(f.depth(2.5f, 5.5f), [&f, grip] {
        const point end = blade_tip(f, grip, 6.0f);
        f.picture().line(grip, end, 1.3f, f.tone(wood));
        f.picture().line(f.at(end, 0.0f, -1.8f, 0.0f), f.at(end, 0.0f, 1.8f, 0.0f), 2.2f, f.tone(dark_steel));
    });
    f.team_arm(-1.0f, tunic, f.hand(-1.0f));
}

void paint_harvester(figure& f) {
    static constexpr int smock = 185;  // the team colour's shade
    static constexpr rgb basket = make_rgb(182, 140, 70);
    f.legs(make_rgb(90, 84, 70));
    // The basket rides on the back.
    f.add(f.depth(-3.5f, 0.0f) - 0.05f, [&f] {
        const point at = f.at(f.chest(), -3.5f, 0.0f, 1.0f);
        f.picture().fill_ellipse(at.x, at.y, 5.0f, 5.5f, f.tone(shade(basket, 0.8f)));
        f.picture().fill_ellipse(at.x, at.y - 0.5f, 4.2f, 4.6f, f.tone(basket));
        for (int i = -1; i <= 1; ++i)
            f.picture().fill_rect(at.x - 4.0f, at.y + static_cast<float>(i) * 2.0f, 8.0f, 0.7f,
                                  f.tone(shade(basket, 0.7f)));
    });
    f.team_torso(smock, 5.2f, 5.8f);
    f.face(0.1f, skin);
    // A scarf of undyed cloth, and a wide pointed hat.
    f.add(0.12f, [&f] {
        const point c = f.chest();
        f.picture().fill_ellipse(c.x, c.y - 4.6f, 4.2f, 1.6f, f.tone(make_rgb(214, 196, 150)));
    });
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_polygon({{h.x - 7.0f, h.y - 0.5f}, {h.x, h.y - 6.0f}, {h.x + 7.0f, h.y - 0.5f}},
                                 f.tone(make_rgb(226, 204, 132)));
    });
    const point grip = f.hand(1.0f);
    f.team_arm(1.0f, smock, grip);
    f.add(f.depth(2.5f, 5.5f), [&f, grip] {
        const point end = blade_tip(f, grip, 4.0f);
        f.picture().line(grip, end, 1.2f, f.tone(wood));
        point previous = end;
        for (int i = 1; i <= 4; ++i) {
            const float a = static_cast<float>(i) * pi / 5.0f;
            const point next = f.at(end, std::sin(a) * 3.5f, (1.0f - std::cos(a)) * 2.0f, 0.0f);
            f.picture().line(previous, next, 1.1f, f.tone(steel));
            previous = next;
        }
    });
    f.team_arm(-1.0f, smock, f.hand(-1.0f));
}

// Heroes wear a cape in the team colour behind them.
void paint_cape(figure& f, int value) {
    f.add(f.depth(-2.5f, 0.0f) - 0.3f, [&f, value] {
        const point c = f.at(f.chest(), -2.0f, 0.0f, 0.0f);
        const point ft = f.at(f.foot(), -3.0f, 0.0f, 0.0f);
        f.picture().fill_polygon({{c.x - 4.5f, c.y - 4.5f}, {c.x + 4.5f, c.y - 4.5f}, {ft.x + 6.0f, ft.y - 1.0f},
                                  {ft.x - 6.0f, ft.y - 1.0f}},
                                 f.team_tone(value));
    });
}

void paint_champion(figure& f) {
    static constexpr rgb gold = make_rgb(216, 176, 62);
    paint_cape(f, 190);
    f.legs(make_rgb(120, 96, 60));
    f.torso(gold, 6.2f, 6.6f);
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_ellipse(h.x, h.y - 1.2f, 4.5f, 3.4f, f.tone(make_rgb(230, 196, 84)));
        f.picture().fill_polygon({{h.x - 1.2f, h.y - 4.0f}, {h.x + 1.2f, h.y - 4.0f}, {h.x + 3.5f, h.y - 8.5f},
                                  {h.x - 0.5f, h.y - 7.0f}},
                                 f.tone(make_rgb(204, 40, 30)));
    });
    // A greatsword in both hands.
    const point grip = f.at(f.chest(), 3.0f, 1.0f, -1.0f);
    f.arm(1.0f, gold, grip);
    f.arm(-1.0f, gold, grip);
    f.add(f.depth(3.0f, 1.0f) + 0.2f, [&f, grip] {
        const point tip = blade_tip(f, grip, 12.0f);
        f.picture().line(grip, tip, 2.2f, f.tone(steel));
        f.picture().line(f.at(grip, 0.0f, -2.2f, 0.0f), f.at(grip, 0.0f, 2.2f, 0.0f), 1.4f, f.tone(gold));
    });
}

void paint_ranger(figure& f) {
    static constexpr rgb cloak = make_rgb(44, 96, 86);
    f.legs(make_rgb(80, 66, 44));
    f.add(-0.25f, [&f] {
        const point c = f.chest();
        const point ft = f.foot();
        f.picture().fill_polygon({{c.x - 5.5f, c.y - 4.0f}, {c.x + 5.5f, c.y - 4.0f}, {ft.x + 6.0f, ft.y - 2.0f},
                                  {ft.x - 6.0f, ft.y - 2.0f}},
                                 f.tone(shade(cloak, 0.8f)));
    });
    f.team_torso(200, 5.4f, 6.2f);
    f.add(0.12f, [&f] {
        const point c = f.chest();
        f.picture().fill_ellipse(c.x, c.y - 4.5f, 4.6f, 1.8f, f.tone(cloak));
    });
    f.face(0.1f, skin);
    f.add(0.15f, [&f] {
        const point h = f.head();
        f.picture().fill_ellipse(h.x, h.y - 1.8f, 6.0f, 1.6f, f.tone(make_rgb(84, 62, 40)));
        f.picture().fill_ellipse(h.x, h.y - 3.2f, 3.4f, 2.2f, f.tone(make_rgb(96, 72, 46)));
        f.picture().line({h.x + 2.0f, h.y - 3.5f}, {h.x + 6.0f, h.y - 8.0f}, 1.2f, f.tone(make_rgb(232, 220, 120)));
    });
    f.arm(-1.0f, cloak, f.at(f.chest(), 4.0f, -1.5f, 0.0f));
    f.arm(1.0f, cloak, f.at(f.chest(), -1.0f - 3.5f * f.strike(), 1.0f, 0.0f));
    paint_bow(f, 15.0f, make_rgb(122, 80, 40));
}

// The body on the ground, seen from the side it fell to; the team colour stays on it.
void paint_lying(canvas& picture, look who, const pose& how) {
    const float side = how.facing < 4 ? 1.0f : -1.0f;
    const rgb cloth = shade(who == look::soldier     ? make_rgb(150, 156, 168)
                            : who == look::archer    ? make_rgb(70, 128, 54)
                            : who == look::healer    ? make_rgb(236, 232, 216)
                            : who == look::harvester ? make_rgb(72, 110, 162)
                            : who == look::peasant   ? make_rgb(152, 104, 58)
                            : who == look::champion  ? make_rgb(216, 176, 62)
                                                     : make_rgb(44, 96, 86),
                            how.dim);
    picture.fill_ellipse(16.0f, 23.5f, 9.0f, 3.0f, shadow);
    picture.line({16.0f - side * 3.0f, 22.0f}, {16.0f - side * 10.0f, 23.0f}, 2.4f, shade(make_rgb(90, 76, 56), how.dim));
    picture.fill_ellipse(16.0f, 22.0f, 6.5f, 3.2f, cloth);
    picture.fill_ellipse(16.0f, 21.8f, 2.6f, 2.0f, team(clamp_channel(200.0f * how.dim)));
    picture.fill_ellipse(16.0f + side * 8.0f, 21.5f, 3.0f, 2.8f, shade(skin, how.dim));
    picture.line({16.0f + side * 2.0f, 25.5f}, {16.0f + side * 9.0f, 26.5f}, 1.3f, shade(dark_steel, how.dim));
}

} // namespace

void draw_figure(canvas& picture, look who, const pose& how) {
    if (how.act == action::lie) {
        paint_lying(picture, who, how);
        return;
    }
    picture.fill_ellipse(16.0f, 24.5f, 7.0f, 2.5f, shadow);
    figure f(picture, how);
    switch (who) {
    case look::soldier:
        paint_soldier(f);
        break;
    case look::archer:
        paint_archer(f);
        break;
    case look::healer:
        paint_healer(f);
        break;
    case look::harvester:
        paint_harvester(f);
        break;
    case look::champion:
        paint_champion(f);
        break;
    case look::ranger:
        paint_ranger(f);
        break;
    default:
        paint_peasant(f);
        break;
    }
    f.paint();
}

} // namespace datagen
