/*
 * Defines the program's main, which runs App built by its default constructor.
 */
#include "app/App.h"

START_JUCE_APPLICATION (zelvano::App)
