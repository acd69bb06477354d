(define (problem c6) (:domain cmpu) (:init (= (x) 0)) (:goal (and (q) (or (p) (>= (x) 2)))))
