#pragma once
// A drawn battery picture as the Qt menu-bar strip shows it.
#include <QImage>

#include "app/shell/StatusItemIcon.h"

namespace kelvara::app {

class StatusItemQtImage final : public StatusItemImage {
public:
    explicit StatusItemQtImage(QImage image) : image(std::move(image)) {}
    QImage image;
};

}  // namespace kelvara::app
