/* Declares the one-line greeting printer that the example's main calls. */
void greet(const char *who);
