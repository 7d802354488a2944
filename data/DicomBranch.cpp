#include "data/DicomBranch.h"

#include <algorithm>
#include <cstdint>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "data/AppSettings.h"
#include "data/DialogRunner.h"
#include "data/DicomLoader.h"
#include "data/LoaderFactory.h"
#include "data/MessageLog.h"
#include "platform/Format.h"
#include "platform/Prompter.h"

namespace {
// Unreadable files, and slices that no file fills, leave black slices in a
// volume that otherwise loaded; one message after the load says so and names
// the first of each kind, the log names each.
std::string UnreadableMessage(const std::vector<UnreadableSlice>& unreadable, std::int64_t slices)
{
    const auto hasFile = [](const UnreadableSlice& u) { return !u.path.empty(); };
    const auto files = std::count_if(unreadable.begin(), unreadable.end(), hasFile);
    const auto empty = std::ptrdiff_t(unreadable.size()) - files;
    std::string text = unreadable.size() == 1
                           ? "1 slice could not be read and is left black!\n"
                           : FormatString("%zu slices could not be read and are left black!\n", unreadable.size());
    if (files > 0) {
        const std::string& path = std::find_if(unreadable.begin(), unreadable.end(), hasFile)->path;
        text += std::string(files == 1 ? "\nUnreadable file: " : "\nFirst unreadable file: ") +
                path.substr(CDicomLoader::GetFolder(path).size());
    }
    if (empty > 0) {
        const std::int64_t slice = std::find_if_not(unreadable.begin(), unreadable.end(), hasFile)->slice;
        text += FormatString(empty == 1 ? "\nSlice without a file: %lld of %lld"
                                        : "\nFirst slice without a file: %lld of %lld",
                             static_cast<long long>(slice + 1), static_cast<long long>(slices));
    }
    return text;
}

std::unique_ptr<CModelSeries> OpenDicom(const std::string& path)
{
    const int answer = VxMessageBox("Do you wish to scan for matching DICOM files in the same folder?\n\n"
                                    "If you click No, only the selected file will be loaded",
                                    MB_YESNO | MB_ICONQUESTION);
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->m_bScanDicomFolder = answer == IDYES;

    CDicomLoader loader;
    if (settings->m_bScanDicomFolder)
        CMessageLog::ShowStatus("Scanning for DICOM images ...", true);
    int files = 0, width = 0, height = 0, bits = 0;
    float voxelX = 1.0f, voxelY = 1.0f, voxelZ = 1.0f;
    if (!loader.Probe(path, files, width, height, bits, voxelX, voxelY, voxelZ))
        return nullptr;

    // An image the toolkit cannot render gets an empty preview.
    std::unique_ptr<DicomImage> preview = CDicomLoader::CreatePreview(path, 128);
    CMessageLog::ShowStatus(nullptr, false);

    CDcmDialogValues values;
    values.m_strMessage =
        FormatString("Found %d files at %d x %d with %d bits per voxel\n\n", files, width, height, bits) +
        "Enter changes below:";
    values.m_nNewX = width;
    values.m_nNewY = height;
    values.m_fScaleX = voxelX;
    values.m_fScaleY = voxelY;
    values.m_fScaleZ = voxelZ;
    values.m_nSlices = loader.m_nSlices;
    values.m_pPreviewImage = preview.get();
    // Closing the dialog without OK still loads, with the probed values.
    const int depth = bits <= 8 ? 8 : 16;
    if (DialogRunner().RunDcmDialog(values))
        loader.ApplyChanges(values.m_nNewX, values.m_nNewY, depth, values.m_fScaleX, values.m_fScaleY,
                            values.m_fScaleZ, values.m_nWindowLevel, values.m_nWindowWidth, values.m_bAuto != 0);
    else
        loader.m_nBits = depth;
    preview.reset();

    std::unique_ptr<CModelSeries> series = RunModelLoader(loader, path);
    if (series && !loader.m_lstUnreadable.empty())
        VxMessageBox(UnreadableMessage(loader.m_lstUnreadable, loader.m_nSlices), MB_OK | MB_ICONEXCLAMATION);
    return series;
}
} // namespace

std::unique_ptr<CModelSeries> LoadDicomFile(const std::string& path)
{
    try {
        return OpenDicom(path);
    } catch (...) {
        // A throw from the probe, the preview or the dialog (memory, a file
        // error) is a failed open like any other, not a crash.
        return nullptr;
    }
}
