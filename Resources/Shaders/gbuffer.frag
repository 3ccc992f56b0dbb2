// G-buffer fields of the nearest surface, each where its GBUFFER_*_INDEX
// says:
//   WS_NORMAL = n * 0.5 + 0.5, CS_NORMAL = csN * 0.5 + 0.5,
//   WS_POSITION = wsPosition, LAMBERTIAN = color^gamma (linear),
//   MISC = 1 (covered), SPECULAR = (specular, 0).
uniform vec3 color;
uniform vec3 specular;
uniform float gamma;
varying vec3 wsPosition;
varying vec3 wsNormal;
varying vec3 csNormal;

void main() {
#ifdef GBUFFER_WS_NORMAL_INDEX
    gl_FragData[GBUFFER_WS_NORMAL_INDEX] = vec4(normalize(wsNormal) * 0.5 + 0.5, 1.0);
#endif
#ifdef GBUFFER_CS_NORMAL_INDEX
    gl_FragData[GBUFFER_CS_NORMAL_INDEX] = vec4(normalize(csNormal) * 0.5 + 0.5, 1.0);
#endif
#ifdef GBUFFER_WS_POSITION_INDEX
    gl_FragData[GBUFFER_WS_POSITION_INDEX] = vec4(wsPosition, 1.0);
#endif
#ifdef GBUFFER_LAMBERTIAN_INDEX
    gl_FragData[GBUFFER_LAMBERTIAN_INDEX] = vec4(pow(max(color, vec3(0.0)), vec3(gamma)), 1.0);
#endif
#ifdef GBUFFER_MISC_INDEX
    gl_FragData[GBUFFER_MISC_INDEX] = vec4(1.0);
#endif
#ifdef GBUFFER_SPECULAR_INDEX
    gl_FragData[GBUFFER_SPECULAR_INDEX] = vec4(specular, 0.0);
#endif
}
