/* Returns the number of space-separated words, zero for empty text. */
int count_words(const char *text);
