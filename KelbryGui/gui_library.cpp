// Anchor of the TorvaneGui library, which holds the program's code apart from its entry point.
