// A source file for the source-list check.
