#pragma once
// What the tests of document files share: sample documents that differ by a seed, the bytes of a
// whole document file written and read in memory, the texts the error queue holds, and a folder
// of one's own for files.

#include "../DocumentTestSupport.h"

#include "framework/tests/support/document/ScratchFiles.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"

#include <filesystem>
#include <string>
#include <vector>

namespace DocumentFileTest {

// A new document holding `items` coloured polygons of `points` points each in its top group, a
// group inside it with two more, three keys in its preferences and two persist history entries.
// Every value follows from `seed`, so two seeds give documents that differ everywhere.
std::shared_ptr<Model> SampleDocument(std::uint32_t seed, int items = 4, int points = 5);

// The whole file `model` makes with compression `method` (0 none, 1 LZJB, 2 zlib), written on the
// calling thread.
PersistMemIOBuffer FileBytes(const std::shared_ptr<Model>& model, int method);
// The model those bytes hold, read on the calling thread; errors are thrown.
std::shared_ptr<Model> ReadFileBytes(const PersistMemIOBuffer& bytes);

// The stored form of the model's whole tree and its persist history, for comparisons.
std::string Fingerprint(const std::shared_ptr<Model>& model);

// A folder of one's own, whole files and the error queue's texts.
using ScratchFiles::Folder;
using ScratchFiles::ReadWholeFile;
using ScratchFiles::TakeErrors;
using ScratchFiles::WriteWholeFile;

}  // namespace DocumentFileTest
