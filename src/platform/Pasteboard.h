#pragma once
// The general pasteboard: the plain text the user can paste elsewhere.
#include <memory>
#include <optional>
#include <string>

namespace kelvara::platform {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void clearContents() = 0;
    // False when the text could not be put there.
    virtual bool setString(const std::string& text) = 0;
    virtual std::optional<std::string> string() = 0;

    // The process's general pasteboard, installed at start-up; null until then.
    static std::shared_ptr<Pasteboard> general();
    static void setGeneral(std::shared_ptr<Pasteboard> pasteboard);
};

}  // namespace kelvara::platform
