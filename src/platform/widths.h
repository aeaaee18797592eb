// Which double-byte characters of the code page a terminal shows two cells
// wide whatever its locale says: those of East Asian Width W or F. Every
// other one (ambiguous, like the black circle, or narrow) may show one cell
// or two, and the encoder pads it to two. The table is made by
// scripts/width_table.sh.
#pragma once

// 1 when lead and trail make a character two cells wide, else 0.
int SjisPairIsWide(unsigned char lead, unsigned char trail);
