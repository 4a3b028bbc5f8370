# cmake -DIN=<file> -DOUT=<file> -DNAME=<identifier> -P EmbedText.cmake
# Writes the text of IN as a C++ raw string constant NAME.
file(READ ${IN} content)
file(WRITE ${OUT}.tmp "// Generated from ${IN}; edit that file instead.\n#pragma once\nstatic const char ${NAME}[] = R\"KVTEXT(${content})KVTEXT\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
