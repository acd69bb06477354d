(define (problem gate-closes)
  (:domain gate)
  (:init (key) (at 2.5 (closed)))
  (:goal (not (closed))))
