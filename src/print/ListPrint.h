#pragma once

// The vocabulary list: a table per chosen lesson ("Vokabel", "Bedeutungen" one per line,
// "Bemerkung") under the lesson's name, a header line with the file name and a footer with
// the date and "Seite n von m". As a test sheet the answer column is left empty, with ruled
// room for writing, and a "Punkte" column and a line for name and date are added.
//
// The pages are laid out in one forward pass over the entries that counts them and marks
// where each starts; a page is painted by walking on from its mark to its end. Neither keeps
// more than one row, a mark a page and, for a test sheet with its direction drawn per entry,
// one bit per entry.

#include "print/PrintJob.h"

enum class TListKind { List, Test };

struct TListOptions {
    TListKind kind = TListKind::List;
    // The quiz direction setting: 0 leaves the meanings empty, 1 the words; anything else
    // draws one of the two for each entry, as the quiz does.
    int direction = 2;
};

// The list's pages, laid out for the device (which must outlive them).
std::unique_ptr<TPagedPrint> LayOutList(QPagedPaintDevice &device, const TPrintJob &job,
                                        const TListOptions &options);

// Paints the list on the device, page by page; the number of pages. Throws as
// BeginPainting when the device fails.
int PrintList(QPagedPaintDevice &device, const TPrintJob &job, const TListOptions &options);
