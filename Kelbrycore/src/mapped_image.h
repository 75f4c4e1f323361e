#pragma once
#include <kelbrycore/kelbrycore.h>

namespace kc {
// Checks the DOS, NT and section headers of a PE image held in view[0..size) and fills the
// header fields of image (ViewBase and Size included). Every read stays inside the view.
NTSTATUS ParseImageHeaders(PUCHAR view, SIZE_T size, PKL_MAPPED_IMAGE image);
}  // namespace kc
