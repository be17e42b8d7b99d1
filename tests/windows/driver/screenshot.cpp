/*
 * Copies a rectangle of the screen into a bitmap, has GDI turn that into 24-bit rows and writes
 * them behind the two BMP headers. The source is the screen and not the window, so whatever covers
 * the window is in the picture too. Small owner types hold the GDI objects and the file, which
 * lets each failure throw without a cleanup path of its own.
 */
#include "driver/screenshot.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "driver/driver_error.h"

namespace qor::win32::driver {
namespace {

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};
struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() { DeleteDC(dc); }
};
// Destroyed before the device contexts declared ahead of it. DeleteObject fails on a bitmap still
// selected into one, so it must be deselected by then.
struct Bitmap {
    HBITMAP bitmap;
    ~Bitmap() { DeleteObject(bitmap); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void SaveScreenshot(HWND window, const std::wstring& bmpPath) {
    // These metrics describe the primary monitor, so a null window leaves other monitors out.
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (window) GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) throw DriverError("nothing to take a picture of");
    const ScreenDc screen;
    const MemoryDc memory(screen.dc);
    // Made compatible with the screen and not with the memory context, which starts out with a
    // monochrome bitmap and would give a black and white picture.
    const Bitmap picture{CreateCompatibleBitmap(screen.dc, width, height)};
    if (!screen.dc || !memory.dc || !picture.bitmap) throw DriverError("no device context for the picture");
    const HGDIOBJ previous = SelectObject(memory.dc, picture.bitmap);
    BitBlt(memory.dc, 0, 0, width, height, screen.dc, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory.dc, previous);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as BMP files store it
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: width 101 needs 303, and (303 + 3) & ~3 gives
    // 304; width 100 stays at 300.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
    if (!GetDIBits(memory.dc, picture.bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
                   DIB_RGB_COLORS))
        throw DriverError("the picture cannot be read");

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow the headers directly, 14 + 40 = 54 bytes in, as 24-bit pictures carry no
    // colour table.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    std::unique_ptr<std::FILE, FileCloser> out(_wfopen(bmpPath.c_str(), L"wb"));
    if (!out) throw DriverError("the picture file cannot be created");
    // Stops at the first short write. The file is closed either way, but a partial one stays on
    // disk.
    const bool written = std::fwrite(&file, sizeof file, 1, out.get()) == 1 &&
                         std::fwrite(&header, sizeof header, 1, out.get()) == 1 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), out.get()) == pixels.size();
    if (!written) throw DriverError("the picture file cannot be written");
}

}  // namespace qor::win32::driver
