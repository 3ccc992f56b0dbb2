// Alpha 1 keeps the pixel's length above the hit threshold even at the
// world origin.
varying vec3 worldPosition;

void main() {
    gl_FragColor = vec4(worldPosition, 1.0);
}
