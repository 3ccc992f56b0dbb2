// Dashed line in window space: a pixel is drawn in color when
//   mod(floor((x + y) / 4), 2) == 0
// (x, y its window position), so dashes are 4 pixels long with 4-pixel gaps
// along either axis; other pixels are discarded.
uniform vec4 color;

void main() {
    if (mod(floor((gl_FragCoord.x + gl_FragCoord.y) / 4.0), 2.0) >= 1.0)
        discard;
    gl_FragColor = color;
}
