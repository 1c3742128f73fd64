/*
 * Defines the shared pointer, null before any dynamic initialiser runs.
 */
#include "widgets/sheethost.h"

SheetHost* mainForm = nullptr;
