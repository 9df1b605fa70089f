#pragma once
// The part of a screen that windows may cover: its available area, on the
// primary screen without the simulated menu bar across its top.
#include <QRect>

class QScreen;

namespace kelvara::ui {

constexpr int kMenuBarHeight = 24;

QRect usableScreenArea(const QScreen& screen);

}  // namespace kelvara::ui
