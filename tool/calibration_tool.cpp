#include "tool/calibration_tool.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "wizard/platform/file_dialog.h"
#include "wizard/platform/message_box.h"
#include "wizard/scenecal64.h"

namespace {

const FileFilter kPictureFilter{"Image Files (*.bmp, *.gif, *.jpg, *.png, *.tif)",
                                "*.bmp;*.gif;*.jpg;*.png;*.tif"};
const FileFilter kStartFilter{"Affixment Files (*.xml)", "*.xml;"};
const FileFilter kResultFilter{"XML Files (*.xml)", "*.xml"};

const QString kResultExtension = QStringLiteral(".xml");

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the operator reads after a failed save: the file and the reason errno gave.
QString SaveFailureText(const QString& fileName, int error) {
    return QStringLiteral(
               "The calibration could not be saved to\n%1\n\n%2.\n\nChoose another "
               "place for it, or cancel to give it up.")
        .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

int ReadImageFile(uint8_t** data, uint32_t* size) {
    const QString path = ShowFileDialog(FileDialogKind::Open, kPictureFilter);
    if (path.isEmpty()) {
        return 0;
    }
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t length = ftello(file.get());
    // The wizard takes the byte count as 32 bits: a longer file cannot be handed on whole.
    if (length < 0 || static_cast<uint64_t>(length) > UINT32_MAX ||
        std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return 0;
    }
    *size = static_cast<uint32_t>(length);
    if (*size == 0) {
        return 1;
    }
    *data = new (std::nothrow) uint8_t[*size];
    if (*data == nullptr) {
        return 0;
    }
    if (std::fread(*data, 1, *size, file.get()) != *size) {
        delete[] * data;
        *data = nullptr;
        return 0;
    }
    return 1;
}

QString ResultFileName(const QString& chosen) {
    // The dialog answers with a whole path; the length rule is about the name typed in it.
    const QString name = chosen.mid(chosen.lastIndexOf(u'/') + 1);
    if (name.size() < kResultExtension.size() + 1 ||
        chosen.right(kResultExtension.size()).compare(kResultExtension, Qt::CaseInsensitive) != 0) {
        return chosen + kResultExtension;
    }
    return chosen;
}

int SaveAffixmentAs(const AffixmentScene* scene, const AffixmentCamera* camera) {
    // The operator's whole work is in the records: a failed save says why and asks again.
    for (;;) {
        const QString chosen = ShowFileDialog(FileDialogKind::Save, kResultFilter);
        if (chosen.isEmpty()) {
            return 0;
        }
        const QString fileName = ResultFileName(chosen);
        if (SCN_SaveToFileW(fileName.toStdWString().c_str(), scene, camera) != 0) {
            return 1;
        }
        const int reason = errno;
        ShowMessageBox(nullptr, SaveFailureText(fileName, reason), QString::fromUtf8(kToolName));
    }
}

int RunCalibrationTool() {
    AffixmentScene scene{};
    AffixmentCamera camera{};
    uint8_t* picture = nullptr;
    uint32_t pictureSize = 0;
    if (ReadImageFile(&picture, &pictureSize) == 0) {
        return 0;
    }
    const std::unique_ptr<uint8_t[]> owned(picture);

    const QString start = ShowFileDialog(FileDialogKind::Open, kStartFilter);
    if (!start.isEmpty()) {
        // A file that cannot be read leaves the records as they were.
        SCN_LoadFromFileW(start.toStdWString().c_str(), &scene, &camera);
    }
    if (SCN_Show(nullptr, picture, pictureSize, &scene, &camera) != 0) {
        SaveAffixmentAs(&scene, &camera);
    }
    return 0;
}
