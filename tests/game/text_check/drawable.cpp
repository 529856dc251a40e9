// Strings a build may show: Latin-1, escapes and line breaks; comments and characters are not
// shown, so they may hold anything (Ω, ‛).
const char* const kShown[] = {"Café crème", "Tavra completed in 00:00\r\n",
                              "\xE9t\u00E9 \u2013 \u20AC", R"(raw ½)"};
const char kNotShown = 'Ω';
