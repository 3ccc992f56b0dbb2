#pragma once
// The process identity and the location of the settings, set before any Qt
// application object exists.

// Organisation "Quarvel Ltd", domain kOrganisationDomain, application
// "Quarvel", version QUARVEL_VERSION (the build's short version); registers
// <config folder>/<domain ext>.<domain base>.Quarvel.settings as the
// user-scope INI location and prints it on standard output.
void setQApplicationInfo();

inline constexpr const char* kOrganisationName = "Quarvel Ltd";
inline constexpr const char* kOrganisationDomain = "quarvel.org";
inline constexpr const char* kApplicationName = "Quarvel";
