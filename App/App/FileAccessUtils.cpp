/*
 * Gives the abstract dialog interface its out-of-line destructor and wraps one filter as a map.
 */
#include "App/App/FileAccessUtils.h"

FileAccessUtils::~FileAccessUtils() = default;

std::map<std::string, std::string> FileAccessUtils::singleFilter(const std::string& filterName,
                                                                 const std::string& filterPattern)
{
    return {{filterName, filterPattern}};
}
