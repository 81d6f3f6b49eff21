#pragma once

// The main window's three pictures, drawn here: 32 x 32 pixels in the 16 colours of the
// classic palette.

#include <QImage>

QImage LogoPicture();
QImage EditPicture();  // the logo with the word "edit" beneath it
QImage TrainPicture(); // the logo with the word "train" beneath it

// The logo drawn smooth and in full colour at side x side pixels: the desktop's icon.
QImage LogoIcon(int side);
