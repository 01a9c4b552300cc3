// The numbers of the win/draw/loss model of "UCI_ShowWDL" (search/wdl.h), in one place.
//
// A score s (centipawns, the side to move's view) with m points of material on the board
// (pawn 1, knight and bishop 3, rook 5, queen 9, both sides; held to WdlMaterialMin ..
// WdlMaterialMax) wins with 1 / (1 + exp(-(s - a) / b)) and loses with
// 1 / (1 + exp(-(-s - a) / b)); the rest is the draw. With x = m / WdlMaterialScale,
//     a = ((A[0] x + A[1]) x + A[2]) x + A[3],   b = ((B[0] x + B[1]) x + B[2]) x + B[3].
//
// Fitted by maximum likelihood (tools/wdl/wdl-fit.py; DEVELOPING.md, "The win/draw/loss
// model", has the whole recipe) to 159542 positions: the quiet positions (varn-tune filter)
// of 2400 games of Varn against itself at 10000 nodes a move from random openings (the
// referee's --nodes 10000 --positions; 998 wins, 407 draws, 995 losses), mate scores left
// out, each scored by Varn's own search ("go depth 6", the side to move's view) against the
// result of its game:
//     tools/wdl/wdl-fit.py score --depth 6 --jobs 2 quiet.txt > scored.txt
//     tools/wdl/wdl-fit.py fit --write src/search/wdl_model.h scored.txt
// Mean log-likelihood -0.60549 a position (a and b constant, a 109.7 and b 121.4: -0.65639;
// the likelihood-ratio statistic 16240 on 6 degrees of freedom, so the material matters).
// a falls from 196 at 12 points of material to 52 at 78, b rises from 97 to 154.
#pragma once

constexpr int WdlMaterialMin = 10;
constexpr int WdlMaterialMax = 78;
constexpr double WdlMaterialScale = 58.0;
constexpr double WdlA[4] = {-314.8107, 876.1109, -815.5360, 329.6771};
constexpr double WdlB[4] = {-6.7375, 32.3061, 14.2663, 92.7139};
