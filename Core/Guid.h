#pragma once
// New random uuids in the lower-case 8-4-4-4-12 form.

#include <string>

class Guid {
public:
    // Replaces out with a new uuid; with braces it is enclosed in "{" and "}".
    static void create(std::string& out, bool braces);
    // A new uuid in braces, the form every model object carries.
    static std::string createBraced();
};
