// Mini-XML through Win32 file handles.
#include <mobrelix/mobrelix.h>
#include <fcntl.h>
#include <io.h>

namespace {

// A descriptor of our own over a duplicate of the caller's handle, so closing it leaves the
// caller's handle open.
int DescriptorFor(HANDLE file, int flags) {
    if (!file || file == INVALID_HANDLE_VALUE) return -1;
    HANDLE copy;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return -1;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), flags | _O_BINARY);
    if (fd < 0) CloseHandle(copy);
    return fd;
}

}  // namespace

MOBRELIX_API mxml_node_t* rtlXmlLoadHandle(mxml_node_t* Top, HANDLE File, mxml_load_cb_t LoadCallback) {
    int fd = DescriptorFor(File, _O_RDONLY);
    if (fd < 0) return nullptr;
    mxml_node_t* tree = mxmlLoadFd(Top, fd, LoadCallback);
    _close(fd);
    return tree;
}

MOBRELIX_API int rtlXmlSaveHandle(mxml_node_t* Node, HANDLE File, mxml_save_cb_t SaveCallback) {
    if (!Node) return -1;
    int fd = DescriptorFor(File, _O_WRONLY);
    if (fd < 0) return -1;
    int result = mxmlSaveFd(Node, fd, SaveCallback);
    _close(fd);
    return result;
}
