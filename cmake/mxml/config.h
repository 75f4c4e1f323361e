/* Build configuration of Mini-XML for x86_64 Windows (MinGW-w64, posix threads). */
#ifndef TORVANE_MXML_CONFIG_H
#define TORVANE_MXML_CONFIG_H
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdarg.h>
#include <ctype.h>
#include <io.h>
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#define MXML_VERSION "Mini-XML v3.3.1"
#define HAVE_LONG_LONG_INT 1
#define HAVE_SNPRINTF 1
#define HAVE_VASPRINTF 1
#define HAVE_VSNPRINTF 1
#define HAVE_STRDUP 1
#define HAVE_PTHREAD_H 1
#endif
