// The interpreter's messages, DOS's own words, each written once here.
#pragma once
#include <string_view>

namespace doscmd::msg {

constexpr std::string_view kAccessDenied = "Access denied";
constexpr std::string_view kAllFilesDeleted = "All files in directory will be deleted!";
constexpr std::string_view kAreYouSure = "Are you sure (Y/N)?";
constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr std::string_view kCannotCopy = "File cannot be copied";
constexpr std::string_view kCopyOntoItself = "File cannot be copied onto itself";
constexpr std::string_view kCurrentDirectory = "Attempt to remove current directory - ";  // then the directory
constexpr std::string_view kDuplicateOrNotFound = "Duplicate file name or file not found";
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kInsufficientSpace = "Insufficient disk space or file cannot be written";
constexpr std::string_view kInvalidDirectory = "Invalid directory";
constexpr std::string_view kInvalidDrive = "Invalid drive specification";
constexpr std::string_view kInvalidFilename = "Invalid filename or file not found";
constexpr std::string_view kInvalidParameter = "Invalid parameter";
constexpr std::string_view kInvalidParameterCount = "Invalid number of parameters";
constexpr std::string_view kInvalidSwitch = "Invalid switch";  // "copy" adds " - " and the switch
constexpr std::string_view kNotEmpty = "Invalid path, not directory,\r\nor directory not empty";
constexpr std::string_view kPressAnyKey = "Press any key to continue . . .";
constexpr std::string_view kRequiredParameter = "Required parameter missing";
constexpr std::string_view kSyntaxError = "Syntax error";
constexpr std::string_view kTooManyParameters = "Too many parameters";
constexpr std::string_view kUnableToCreateDirectory = "Unable to create directory";
constexpr std::string_view kWriteFault = "Write fault error writing device ";  // then the device

}  // namespace doscmd::msg
