#pragma once

// The vocabulary list: a table per chosen lesson ("Vokabel", "Bedeutungen" one per line,
// "Bemerkung") under the lesson's name, a header line with the file name and a footer with
// the date and "Seite n von m". As a test sheet the answer column is left empty, with ruled
// room for writing, and a "Punkte" column and a line for name and date are added.
//
// The pages are laid out in one forward pass over the entries that only counts them, then
// painted by a second walk the same way; neither keeps more than one row and, for a test
// sheet with its direction drawn per entry, one bit per entry.

#include "print/PrintJob.h"

enum class TListKind { List, Test };

struct TListOptions {
    TListKind kind = TListKind::List;
    // The quiz direction setting: 0 leaves the meanings empty, 1 the words; anything else
    // draws one of the two for each entry, as the quiz does.
    int direction = 2;
};

// Paints the list on the device, page by page; the number of pages. Throws as
// BeginPainting when the device fails.
int PrintList(QPagedPaintDevice &device, const TPrintJob &job, const TListOptions &options);
