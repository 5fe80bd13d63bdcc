precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;

// smoothstep written out: edge0 > edge1 here, which the built-in leaves undefined.
float Step(float edge0, float edge1, float x) {
  float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

void main() {
  lowp vec3 c = mat3(vec3(0.39, 0.35, 0.27), vec3(0.77, 0.67, 0.53), vec3(0.18, 0.17, 0.13)) *
                texture2D(sampler, v_texCoord).rgb;
  mediump float d = distance(v_texCoord, vec2(0.5, 0.5));
  gl_FragColor = vec4(Step(0.8, 0.2, d) * c, 1.0);
}
