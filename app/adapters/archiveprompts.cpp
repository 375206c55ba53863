/*
 * Builds the texts of the password prompts the archive adapter shows: the ZIP prompt names the
 * member's file and its archive, and the RAR prompt names the archive only.
 */
#include "app/adapters/archiveprompts.h"

namespace lorvane::app::adapters {

std::string ZipPasswordPrompt(const std::string& memberPath, const std::string& archiveFile) {
    // Either separator ends the folder part, so "docs\a.txt" and "docs/a.txt" both show "a.txt"; a
    // path with neither is shown whole.
    const size_t slash = memberPath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? memberPath : memberPath.substr(slash + 1);
    return "Enter password for " + name + "\n" + "in Zip file " + archiveFile + "\n" +
           "or click Cancel to skip this Zip file." + "\n\n" +
           "This password will be tried for all files within the Zip file." + "\n" +
           "If any files use a different password you will be prompted again.";
}

std::string RarPasswordPrompt(const std::string& archiveFile) {
    return "Enter password for RAR file " + archiveFile + "\n" + "or click Cancel to skip this file.";
}

}  // namespace lorvane::app::adapters
