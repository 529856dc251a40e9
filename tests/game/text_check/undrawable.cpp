// A caption with a character no face of the table has: the build must stop at line 3.
const char* const kFine = "fine";
const char* const kShown = "Ωmega";
