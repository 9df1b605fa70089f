#pragma once
// Everything the menu-bar battery picture is made of, as numbers: canvas,
// body, nub, level fill, the number and its colour and place, and the one
// state glyph. The renderer only paints this. Coordinates are y-up, in
// points, on a canvas drawn at two pixels per point.
#include <cstdint>
#include <optional>
#include <string>

#include "app/ui/Color.h"
#include "app/ui/Rect.h"
#include "app/ui/VectorPath.h"

namespace kelvara::app {

enum class MenuBarIconGlyph { none, minusBar, bolt, plug };

struct MenuBarIconFlags {
    bool isCharging = false;
    bool isPluggedIdle = false;
    bool isLowPower = false;
    bool isDischarging = false;
    bool showsPercentage = false;  // the number is always drawn
};

struct MenuBarIconModel {
    static constexpr double kCanvasHeight = 15;
    static constexpr double kBodyHeight = 12.8;
    static constexpr double kBodyRadius = 4.8;
    static constexpr double kNubRadius = 1.3;
    static constexpr double kMinusRadius = 0.9;
    static constexpr double kMinimumFillWidth = 0.4;
    static constexpr double kFontSize = 9.2;
    static constexpr int kPixelsPerPoint = 2;
    // Clear space between the number and the state glyph, and between the
    // number and the body's left edge.
    static constexpr double kGlyphGap = 1;
    static constexpr double kNumberInset = 1;

    static constexpr ui::Color kTrack = ui::Color::rgb(0.953, 0.953, 0.953, 0.62);
    static constexpr ui::Color kChargingFill = ui::Color::rgb(0.20, 0.78, 0.35);
    static constexpr ui::Color kFill = ui::Color::rgb(0.953, 0.953, 0.953);
    static constexpr ui::Color kWhite = ui::Color::white(1);
    static constexpr ui::Color kDischargingOrange = ui::Color::rgb(0.85, 0.52, 0.02);
    static constexpr ui::Color kLowPowerRed = ui::Color::rgb(0.86, 0.24, 0.22);
    static constexpr ui::Color kBlue = ui::Color::rgb(0.204, 0.498, 0.69);
    // The status item's discharging title; the icon does not use it.
    static constexpr ui::Color kDischargeColor = ui::Color::rgb(0.984, 0.608, 0.024);

    std::int64_t roundedLevel = 0;
    ui::Size canvas;
    ui::Rect body;
    ui::Rect nub;
    std::optional<ui::Rect> fill;  // drawn clipped to the rounded body
    ui::Color trackColor = kTrack;
    ui::Color fillColor = kFill;
    ui::Color nubColor = kTrack;
    std::string number;
    ui::Color numberColor = kBlue;
    double numberOffset = 0;
    MenuBarIconGlyph glyph = MenuBarIconGlyph::none;
    ui::Rect glyphRect;
    ui::Color glyphColor;
    ui::VectorPath glyphPath;

    // A percentage that is not finite or lies outside 0...100 is clamped
    // (not a number counts as 0) before anything is derived from it.
    static MenuBarIconModel make(double percentage, const MenuBarIconFlags& flags);

    // Bottom-left corner of the number for the measured size of its text:
    // centred on the body and moved by its offset, but kept clear of the
    // glyph, and on whole points, which are whole pixels at 1x and at 2x.
    ui::Point numberOrigin(ui::Size textSize) const;
    // The widest number that fits between the body's left edge and the
    // glyph with their clear space; the renderer shrinks a wider one.
    double numberRoom() const;

    static ui::VectorPath boltPath(const ui::Rect& r);
    static ui::VectorPath plugPath(const ui::Rect& r);
};

}  // namespace kelvara::app
