#pragma once
// Reading the members of a request to kelvara-simd. A member that is missing
// or of another type makes the request malformed (Malformed is thrown), and
// a malformed request ends the connection.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvara::sim::fields {

struct Malformed {};

const nlohmann::json& member(const nlohmann::json& request, const char* name);
std::string text(const nlohmann::json& request, const char* name);
std::uint32_t unsigned32(const nlohmann::json& request, const char* name);
std::int64_t integer(const nlohmann::json& request, const char* name);
// A finite number.
double number(const nlohmann::json& request, const char* name);
bool flag(const nlohmann::json& request, const char* name);

// A well-formed request the daemon declines, with the reason.
nlohmann::json refused(const std::string& why);

}  // namespace kelvara::sim::fields
