#pragma once
// How a settings card is framed.

namespace kelvara::app {

enum class CardFrame {
    plain,         // the control background alone
    outlined,      // with an outline in the text colour at 6%
    grayOutlined,  // with an outline in gray at 10%, the background inside it
};

}  // namespace kelvara::app
