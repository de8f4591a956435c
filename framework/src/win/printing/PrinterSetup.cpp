/*
 * Sets up a PostScript printer in a Wine prefix through the spooler's Win32 calls and directs its
 * output to a file. The order is fixed by what each step names: the PostScript description is
 * copied out of the spooler library, then the driver that refers to that file is added, then the
 * printer that refers to the driver. The port's target file and the default printer come last, and
 * are set for a printer that was already there too.
 */
#include "win/printing/PrinterSetup.h"

#include <winspool.h>

namespace {

const wchar_t kDriverName[] = L"Wine PostScript Driver";

// A resource's name as EnumResourceNamesW hands it: a number or a text (copied, at most 63
// units: the spooler's own names are short).
struct ResourceName {
    bool found = false;
    bool numbered = false;
    WORD number = 0;
    wchar_t text[64] = {};
    const wchar_t* Get() const { return numbered ? MAKEINTRESOURCEW(number) : text; }
};

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    auto& first = *reinterpret_cast<ResourceName*>(out);
    first.found = true;
    // A numbered name is not a pointer: the number sits in its low word, and reading it as text
    // would fault.
    first.numbered = IS_INTRESOURCE(name);
    if (first.numbered) first.number = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    else lstrcpynW(first.text, name, 64);
    // FALSE stops the enumeration after one name and also makes EnumResourceNamesW return FALSE,
    // so the caller reads `found` and not that result.
    return FALSE;
}

// The generic PostScript description Wine's spooler library carries, written where the drivers'
// data files go.
bool WriteGenericPPD() {
    const HMODULE spooler = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!spooler) return false;
    ResourceName name;
    EnumResourceNamesW(spooler, L"PPDFILE", TakeFirstName, LONG_PTR(&name));
    const HRSRC found = name.found ? FindResourceW(spooler, name.Get(), L"PPDFILE") : nullptr;
    const DWORD size = found ? SizeofResource(spooler, found) : 0;
    const void* data = found ? LockResource(LoadResource(spooler, found)) : nullptr;
    wchar_t path[MAX_PATH + 16] = {};
    DWORD needed = 0;
    bool written = false;
    // The directory may fill MAX_PATH units: 259 characters, the 12 of the file name added below
    // and a terminator make 272, within the array's 276.
    if (data && size && GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(path), MAX_PATH * sizeof(wchar_t), &needed)) {
        lstrcatW(path, L"\\generic.ppd");
        const HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        written = out != INVALID_HANDLE_VALUE && WriteFile(out, data, size, &wrote, nullptr) && wrote == size;
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    }
    // `data` points into the mapped library, so the library is released only after the write.
    FreeLibrary(spooler);
    return written;
}

bool AddDriver() {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriverName);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    // The same bare name that WriteGenericPPD writes into the driver directory.
    driver.pDataFile = const_cast<wchar_t*>(L"generic.ppd");
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) != FALSE;
}

}  // namespace

bool PrinterSetup::HasPrinter(const wchar_t* name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(name), &printer, nullptr)) return false;
    ClosePrinter(printer);
    return true;
}

bool PrinterSetup::AddFilePrinter(const wchar_t* name, const wchar_t* unixOutput) {
    if (!HasPrinter(name)) {
        if (!WriteGenericPPD() || !AddDriver()) return false;
        PRINTER_INFO_2W printer{};
        printer.pPrinterName = const_cast<wchar_t*>(name);
        printer.pPortName = const_cast<wchar_t*>(L"LPT1:");
        printer.pDriverName = const_cast<wchar_t*>(kDriverName);
        printer.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
        printer.pDatatype = const_cast<wchar_t*>(L"RAW");
        const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
        if (!added) return false;
        ClosePrinter(added);
    }
    // Every document the port receives goes to the file.
    const LSTATUS mapped = RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Printing\\Spooler", L"LPT1:", REG_SZ,
                                           unixOutput, DWORD((lstrlenW(unixOutput) + 1) * sizeof(wchar_t)));
    // The default printer changes only once the port's mapping is stored.
    return mapped == ERROR_SUCCESS && SetDefaultPrinterW(name);
}
