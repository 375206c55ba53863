// The texts of the archive phase's password prompts.
#pragma once

#include <string>

namespace lorvane::app::adapters {

inline constexpr const char kPasswordCaption[] = "Password required";
inline constexpr const char kInvalidPassword[] = "Invalid password";

// `memberPath`: the member's output path (only its file name is shown).
std::string ZipPasswordPrompt(const std::string& memberPath, const std::string& archiveFile);
std::string RarPasswordPrompt(const std::string& archiveFile);

}  // namespace lorvane::app::adapters
