precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;

// smoothstep written out: edge0 > edge1 here, which the built-in leaves undefined.
float Step(float edge0, float edge1, float x) {
  float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

void main() {
  mediump float d = max(abs(v_texCoord.x - 0.5), abs(v_texCoord.y - 0.5));
  lowp vec4 c = texture2D(sampler, v_texCoord) + vec4(0.2, 0.07, 0.02, 0.0);
  gl_FragColor = vec4(clamp(Step(0.7, 0.25, d) * c.rgb, 0.0, 1.0), 1.0);
}
