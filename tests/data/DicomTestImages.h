/*
 * Writes grey single-frame DICOM files from an ImageSpec, and returns the bytes the toolkit's own
 * image module renders from such a file, so tests can check the program against the toolkit.
 * WriteImage builds a Secondary Capture dataset with a fresh instance UID and saves it as Explicit
 * VR Little Endian. Render loads the file back, scales the image to the requested size if it
 * differs, applies an optional window and copies the output frame. RunTool, FormatName and Quote
 * help run command-line tools over numbered files, and Voxels copies a CVolume's voxel bytes
 * between a lock and an unlock.
 */
#pragma once
// Grey DICOM images written with the toolkit, and what the toolkit renders
// from them, for the loader and factory tests.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <gtest/gtest.h>

#include "data/Volume.h"

// A grey image written with the toolkit; pixel (x, y) = base + (x + y*columns)*slope.
struct ImageSpec {
    std::string study = "1.2.826.0.1.3680043.10.1";
    std::string series = "1.2.826.0.1.3680043.10.1.1";
    // Set to nullopt to leave Instance Number out of the file altogether.
    std::optional<int> instance = 1;
    // Each of these is written only when set, as the text given, so a test can omit an attribute
    // or give it malformed content.
    std::optional<std::string> location, thickness, spacing, pixelSpacing, centre, width;
    std::optional<std::string> position, orientation; // Image Position and Orientation (Patient)
    int rows = 8, columns = 8, bits = 16;
    int stored = 0; // bits stored; 0: all bits
    std::string photometric = "MONOCHROME2";
    // The ramp at the default 8 columns: pixel (2, 1) has index 2 + 1*8 = 10, so 100 + 10*10 =
    // 200; in 8-bit images the value is cut to its low byte, so index 20 gives 300, stored as 44.
    int base = 100, slope = 10;
    std::vector<int> pixels; // row by row; when given, in place of the ramp
    bool unknownVR = false;  // the attributes above written with VR UN, as some writers do
};

// A failed save ends only this helper, as gtest's fatal assertions return from the current
// function; the calling test keeps running.
inline void WriteImage(const std::string& path, const ImageSpec& s)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    char uid[100];
    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // A new UID per call keeps every written file a distinct instance, even when two specs are
    // equal.
    d->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    // Absent values are skipped; otherwise the toolkit picks the VR from its dictionary, or with
    // unknownVR the text is stored as raw bytes under VR UN.
    auto put = [&](const DcmTagKey& tag, const std::optional<std::string>& v) {
        if (!v)
            return;
        if (!s.unknownVR) {
            d->putAndInsertString(tag, v->c_str());
            return;
        }
        std::string bytes = *v;
        // Values must have even length: "1" becomes "1 ", while the two UIDs are padded with a NUL
        // instead.
        if (bytes.size() % 2)
            bytes += tag == DCM_StudyInstanceUID || tag == DCM_SeriesInstanceUID ? '\0' : ' ';
        auto* e = new DcmOtherByteOtherWord(DcmTag(tag, EVR_UN));
        e->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), unsigned(bytes.size()));
        // OFTrue replaces any element already present with this tag.
        d->insert(e, OFTrue);
    };
    put(DCM_StudyInstanceUID, s.study);
    put(DCM_SeriesInstanceUID, s.series);
    // Instance Number is a string VR, so it goes through put and honours unknownVR like the
    // others.
    if (s.instance)
        put(DCM_InstanceNumber, std::to_string(*s.instance));
    put(DCM_SliceLocation, s.location);
    put(DCM_ImagePositionPatient, s.position);
    put(DCM_ImageOrientationPatient, s.orientation);
    put(DCM_SliceThickness, s.thickness);
    put(DCM_SpacingBetweenSlices, s.spacing);
    put(DCM_PixelSpacing, s.pixelSpacing);
    put(DCM_WindowCenter, s.centre);
    put(DCM_WindowWidth, s.width);
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, s.photometric.c_str());
    d->putAndInsertUint16(DCM_Rows, Uint16(s.rows));
    d->putAndInsertUint16(DCM_Columns, Uint16(s.columns));
    d->putAndInsertUint16(DCM_BitsAllocated, Uint16(s.bits));
    // With bits 16 and stored 12, Bits Stored is 12 and High Bit 11; stored 0 gives 16 and 15.
    const int stored = s.stored ? s.stored : s.bits;
    d->putAndInsertUint16(DCM_BitsStored, Uint16(stored));
    d->putAndInsertUint16(DCM_HighBit, Uint16(stored - 1));
    // Pixel Representation 0: all samples are unsigned.
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    const std::size_t n = std::size_t(s.rows) * std::size_t(s.columns);
    // Any depth other than 16 is written as 8-bit samples.
    if (s.bits == 16) {
        std::vector<Uint16> px(n);
        for (std::size_t i = 0; i < n; ++i)
            px[i] = Uint16(s.pixels.empty() ? s.base + int(i) * s.slope : s.pixels.at(i));
        d->putAndInsertUint16Array(DCM_PixelData, px.data(), unsigned(n));
    } else {
        // An odd pixel count gets one zero pad byte so the element has even length: 3x3 gives 10
        // bytes.
        std::vector<Uint8> px(n + (n & 1));
        for (std::size_t i = 0; i < n; ++i)
            px[i] = Uint8(s.pixels.empty() ? s.base + int(i) * s.slope : s.pixels.at(i));
        d->putAndInsertUint8Array(DCM_PixelData, px.data(), unsigned(px.size()));
    }
    // Explicit lengths, group lengths recalculated and a new meta header built for the file.
    ASSERT_TRUE(file.saveFile(OFFilename(path.c_str()), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL,
                              EPD_noChange, 0, 0, EWM_createNewMeta)
                    .good())
        << path;
}

// All output is discarded; only the exit status is checked, and it must be 0.
inline void RunTool(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

inline std::string FormatName(int i) { return "im" + std::to_string(i) + ".dcm"; }

// Wraps a path in single quotes for use in a shell command line.
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// What the toolkit renders for one file's first frame at the given size,
// window (none: the output's full range) and depth.
inline std::vector<std::uint8_t> Render(const std::string& path, int width, int height,
                                        std::optional<std::pair<int, int>> window, int bits)
{
    DcmFileFormat file;
    // A non-fatal check, so Render still returns a buffer of the expected size after a failed
    // load.
    EXPECT_TRUE(file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).good());
    DicomImage full(&file, file.getDataset()->getOriginalXfer(), 0UL, 0UL, 0UL);
    DicomImage* image = &full;
    std::unique_ptr<DicomImage> scaled;
    // The toolkit is asked to scale only when the size differs; the scaled copy is owned here and
    // outlives the output pointer taken below.
    if (full.getWidth() != unsigned(width) || full.getHeight() != unsigned(height)) {
        scaled.reset(full.createScaledImage(static_cast<unsigned long>(width), static_cast<unsigned long>(height), 1, 0));
        image = scaled.get();
    }
    // Without a window, the toolkit's default mapping to the full output range is used.
    if (window)
        image->setWindow(double(window->first), double(window->second));
    // An 8x8 image at 16 bits gives 8*8*2 = 128 bytes.
    const std::size_t bytes = std::size_t(width) * height * (bits / 8);
    // The output buffer belongs to the DicomImage, so it is copied before full or scaled are
    // destroyed.
    auto* out = static_cast<const std::uint8_t*>(image->getOutputData(bits, 0, 0));
    EXPECT_NE(out, nullptr) << path;
    // On failure, zeros of the expected size are returned so comparisons fail on content rather
    // than crash.
    return out ? std::vector<std::uint8_t>(out, out + bytes) : std::vector<std::uint8_t>(bytes);
}

inline std::vector<std::uint8_t> Render(const std::string& path, int width, int height, int centre, int windowWidth, int bits)
{
    return Render(path, width, height, std::pair<int, int>(centre, windowWidth), bits);
}

inline std::vector<std::uint8_t> Voxels(CVolume& v)
{
    std::uint8_t* p = v.LockData();
    // A null lock yields an empty vector; the unlock is still made to balance the LockData call.
    std::vector<std::uint8_t> out(p, p + (p ? v.m_nDataBytes : 0));
    v.UnlockData();
    return out;
}

